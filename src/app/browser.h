// The browser build's page around main(): the query options, the window's size, the run's end.
// Browser build only (browser_web.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"

namespace rb {

// The page's query string as a command line after `program`: each key=value becomes "--key value",
// and key=1 (or a bare key) of an option that takes no value "--key" (key=0 leaves it out). Options
// that have no meaning in a page are refused: empty, with the one-line reason in `fault`.
std::vector<std::string> BrowserCommandLine(const std::string& program, std::string& fault);

// The window for the page's inner size (CSS pixels; SDL makes it that many device pixels per CSS pixel).
void FitWindowToPage(Options& o);

// The run's report, one line of JSON: the console and window.ragbrawlReport.
void PublishReport(const std::string& json);

// What window.ragbrawlProbes() reports as menu_ready: whether the main menu can take a touch now.
void SetMenuReadyProbe(std::function<bool()> ready);

// The run is over: window.ragbrawlExitCode, then window.ragbrawlDone.
void EndPage(int exitCode);

}  // namespace rb
