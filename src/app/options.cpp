/*
 * Turns the command line into an Options value, or into an exit code with one line on standard
 * error. ParseOptions builds a CLI::App, has Describe bind the options to one local Options, then
 * parses. The text checks run inside that parse and report a bad value by throwing
 * CLI::ValidationError, which ParseOptions catches as a ParseError. OptionNames and FlagNames run
 * the same Describe over a throwaway Options and never parse, so the names they list come from the
 * parser's own registrations. The callbacks refer to the Options they were given, so it has to
 * outlive the parse of its App.
 */
#include "app/options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <CLI/CLI.hpp>

#include "engine/services/addresses.h"
#include "platform/text.h"

namespace rb {

namespace {

// The whole of `s` as a finite decimal number: no leading spaces or '+', no trailing junk, no hex,
// nan or inf. The form is checked here and strtod only reads it: the browser build's standard
// library has no from_chars for doubles.
std::optional<double> StrictNumber(const std::string& s) {
    // Takes the cursor by reference: it moves past the run of digits at i and returns how many
    // there were, possibly none.
    auto digits = [&](std::size_t& i) {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    std::size_t i = 0;
    // Only a minus is stepped over. A leading '+' or space stays under the cursor, so no digit is
    // counted and the mantissa check refuses the text.
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t mantissa = digits(i);
    // The cursor steps over the point before counting. Digits on both sides add up, so "5." and
    // ".5" pass with one digit each, while "." and "-" have none and are refused.
    if (i < s.size() && s[i] == '.') mantissa += digits(++i);
    if (mantissa == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Steps over the 'e' and then over one optional sign. At least one digit has to follow, so
        // "1e" and "1e+" are refused.
        if (++i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits(i) == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // A form that passed above can still be out of range, such as 1e999. The end check also
    // refuses a number that strtod read only in part, as it would under a locale whose decimal
    // point is not '.'.
    if (errno == ERANGE || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The whole of `s` as a whole number from 0 to max; digits only.
std::optional<std::uint64_t> StrictCount(std::string_view s, std::uint64_t max) {
    std::uint64_t v = 0;
    // For an unsigned type from_chars takes no sign and no leading space, so "-1" and "+1" fail. A
    // value past 64 bits comes back as an error and not wrapped, so the comparison with max can be
    // relied on.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
    return v;
}

// Accepts the range above 0 up to and including max. Zero has to be refused because Options uses 0
// seconds to mean no limit. `option` only names the culprit in the message, and the cast to long
// prints the limit as 864000 without decimals.
double Seconds(const std::string& option, const std::string& s, double max) {
    auto v = StrictNumber(s);
    if (!v || *v <= 0 || *v > max)
        throw CLI::ValidationError(option, "expected seconds above 0 and at most " + std::to_string(static_cast<long>(max)) +
                                               ", got '" + s + "'");
    return *v;
}

// Writes width and height only after both sides have passed, so a refused text leaves them as they
// were.
void Size(const std::string& s, int& width, int& height) {
    const std::string range = "expected WxH with each side from " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                              " pixels, got '" + s + "'";
    // Splits at the first lower-case x. "64x64x64" leaves "64x64" as the height, which is not all
    // digits and fails; "1280X720" has no such x at all.
    std::size_t x = s.find('x');
    if (x == std::string::npos) throw CLI::ValidationError("--size", range);
    auto w = StrictCount(std::string_view(s).substr(0, x), kMaxSide);
    auto h = StrictCount(std::string_view(s).substr(x + 1), kMaxSide);
    // StrictCount has already applied the upper limit, so only the lower one is left to test here.
    if (!w || !h || *w < kMinSide || *h < kMinSide) throw CLI::ValidationError("--size", range);
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
}

// YYYY-MM-DD, four digits, two and two, naming a real calendar day.
Date CalendarDate(const std::string& s) {
    const std::string fault = "expected a calendar date YYYY-MM-DD, got '" + s + "'";
    // Length and dashes come first, so that the fixed positions cut out below exist and hold only
    // digits in a good date. "2024-1-05" has 9 characters and stops here.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') throw CLI::ValidationError("--date", fault);
    // The limits 9999 and 99 cannot be passed by four and two digits; StrictCount serves here to
    // refuse non-digits. A month such as 13 gets through and is left to IsValid.
    auto y = StrictCount(std::string_view(s).substr(0, 4), 9999);
    auto m = StrictCount(std::string_view(s).substr(5, 2), 99);
    auto d = StrictCount(std::string_view(s).substr(8, 2), 99);
    if (!y || !m || !d) throw CLI::ValidationError("--date", fault);
    Date date{static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
    if (!date.IsValid()) throw CLI::ValidationError("--date", "there is no day " + s + " in the calendar");
    return date;
}

// An empty folder or file name would quietly mean the default (the player's own folder) or nothing:
// said instead. An empty --scene would name the file ".json".
const CLI::Validator kNotEmpty(
    [](std::string& s) { return s.empty() ? std::string("expected a name, got an empty text") : std::string(); }, "");

constexpr const char* kAbout = "Ragbrawl: four ragdoll stick fighters brawl on small arenas.";

// What a script or a launcher can tell from the way a run ended.
constexpr const char* kExitCodes = R"(Exit codes:
  0  the run ended as asked: --seconds ran out, the window was closed, or help was shown
  2  a fault, said in one line on standard error: an option out of range, a scene, input file, recording or
     asset folder that cannot be used (before or during the run), a data, cache or capture folder
     that cannot be made, no display for a window, or a report that cannot be written
  killed by a signal (a shell shows 128 + its number): a fault of the game itself, worth a report
     with its output)";

// Every option, with its check and its line of help, writing into `o`.
void Describe(CLI::App& cli, Options& o) {
    cli.add_flag("--headless", o.headless, "Run without window or sound, 60 simulated frames a second, as fast as possible");
    // Registered as text, so StrictNumber and not CLI11's own conversion decides which spellings
    // count as a number.
    cli.add_option_function<std::string>(
        "--seconds", [&](const std::string& s) { o.seconds = Seconds("--seconds", s, kMaxRunSeconds); },
        "Stop after this many seconds of game frames, at most 864000 (headless: required for a bounded run)")
        ->type_name("S");
    cli.add_option_function<std::string>(
        "--seed",
        [&](const std::string& s) {
            // The limit is the largest 32-bit value, so the cast below loses nothing: 4294967295
            // is taken and 4294967296 refused. A given 0 is still a seed, distinct from the empty
            // optional of a run without --seed.
            auto v = StrictCount(s, std::numeric_limits<std::uint32_t>::max());
            if (!v) throw CLI::ValidationError("--seed", "expected a whole number from 0 to 4294967295, got '" + s + "'");
            o.seed = static_cast<std::uint32_t>(*v);
        },
        "Seed of the random generator (default 1 headless, the clock in a window)")
        ->type_name("N");
    // Bound straight to the field, which CLI11 writes only when the option is given; otherwise the
    // default set in Options stands.
    cli.add_option("--scene", o.scene, "The scene to open first (default Loader)")->check(kNotEmpty)->type_name("NAME");
    cli.add_option("--data-dir", o.dataDir, "Folder of the player's stored data (default $XDG_DATA_HOME/ragbrawl)")
        ->check(kNotEmpty)->type_name("DIR");
    cli.add_option("--assets", o.assetDir,
                   "Folder of scenes, prefabs, sprites and sounds (default $RAGBRAWL_ASSETS, else the installed "
                   "<prefix>/share/ragbrawl/assets, else an assets/ folder above the program)")
        ->check(kNotEmpty)->type_name("DIR");
    cli.add_option("--report", o.report, "Write a JSON summary of the run to FILE, or - for standard output")->check(kNotEmpty)->type_name("FILE");
    cli.add_option_function<std::string>(
        "--size", [&](const std::string& s) { Size(s, o.width, o.height); }, "Window or capture size (default 1280x720)")
        ->type_name("WxH");
    cli.add_option("--capture", o.captureDir, "Write numbered PNG frames into this folder")->check(kNotEmpty)->type_name("DIR");
    // Shares the check and the upper limit of --seconds, so a gap of 0 is refused.
    cli.add_option_function<std::string>(
        "--capture-every",
        [&](const std::string& s) { o.captureEvery = static_cast<float>(Seconds("--capture-every", s, kMaxRunSeconds)); },
        "Seconds of game time between captured frames (default 1)")
        ->type_name("S");
    cli.add_option("--capture-audio", o.audioCapture,
                   "Write the sound mix to this WAV file (16-bit stereo, 44.1 kHz); headless, one frame's sound per frame")
        ->check(kNotEmpty)->type_name("FILE");
    cli.add_option("--input", o.inputFile, "Replay timed touches and key presses from this file")->check(kNotEmpty)->type_name("FILE");
    cli.add_option("--record", o.recordFile,
                   "Write every input event of the run to this file as an --input script, each in the frame that took it")
        ->check(kNotEmpty)->type_name("FILE");
    // Takes no value or one. The minimum of zero lets the option stand bare, which arrives here as
    // an empty text, and is also what makes FlagNames list it beside the plain flags.
    cli.add_option_function<std::string>(
           "--autoplay",
           [&](const std::string& s) {
               // A bare --autoplay (or the browser's autoplay=1) is the practised pilot.
               if (s.empty() || s == "1" || s == "expert") o.autoplayStyle = "expert";
               else if (s == "novice") o.autoplayStyle = s;
               else throw CLI::ValidationError("--autoplay", "expected expert or novice, got '" + s + "'");
               // Reached only with an accepted style, since a bad one has already thrown.
               o.autoplay = true;
           },
           "Let a pilot press the game's own buttons: expert (the default) or novice, who plays as a first-time player")
        ->expected(0, 1)
        ->type_name("[STYLE]");
    // Sets the mode alone. It does not switch the pilot on; only --autoplay sets o.autoplay.
    cli.add_option_function<std::string>(
        "--mode",
        [&](const std::string& s) {
            if (s != "quick" && s != "versus") throw CLI::ValidationError("--mode", "expected quick or versus, got '" + s + "'");
            o.mode = s;
        },
        "What --autoplay plays: quick (quick play, the default) or versus (people against each other on one screen)")
        ->type_name("MODE");
    cli.add_option_function<std::string>(
        "--players",
        [&](const std::string& s) {
            // StrictCount refuses anything above 4, which leaves 0 as the one value the second
            // test has to catch.
            auto v = StrictCount(s, 4);
            if (!v || *v < 1) throw CLI::ValidationError("--players", "expected a whole number from 1 to 4, got '" + s + "'");
            o.players = static_cast<int>(*v);
        },
        "With --autoplay --mode versus: how many people it plays for, 1 to 4 (default 2), each on its own device "
        "(the keyboard's halves, then pads); free slots get computer opponents")
        ->type_name("N");
    cli.add_flag("--slow-motion", o.slowMotion, "Run at time scale 0.5 with a physics step of 1/120 s, as the wave change does");
    cli.add_option_function<std::string>(
        "--remote-config",
        [&](const std::string& s) {
            // The returned text describes what is wrong with the address, and an empty one means
            // it is accepted.
            if (std::string fault = RemoteConfigAddressFault(s); !fault.empty())
                throw CLI::ValidationError("--remote-config", fault + ", got '" + s + "'");
            o.remoteConfig = s;
        },
        "Fetch the remote configuration from this http://, https:// or file:// address (default: the bundled one)")
        ->type_name("URL");
    cli.add_option_function<std::string>(
        "--date", [&](const std::string& s) { o.date = CalendarDate(s); }, "The local date the game sees for the whole run")
        ->type_name("YYYY-MM-DD");
    cli.add_option_function<std::string>(
        "--ads",
        [&](const std::string& s) {
            // The comparison is exact, so "Watch" or "no-fill" is refused and o.ads can only hold
            // one of these four spellings.
            if (s != "watch" && s != "skip" && s != "nofill" && s != "fail")
                throw CLI::ValidationError("--ads", "expected watch, skip, nofill or fail, got '" + s + "'");
            o.ads = s;
        },
        "What the simulated advert viewer does when nobody watches: watch, skip, nofill or fail (default watch)")
        ->type_name("MODE");
    cli.add_option_function<std::string>(
        "--language",
        [&](const std::string& s) {
            // A negative index means an unknown code. The field is written before the check, but
            // the throw ends the parse and ParseOptions then discards the whole Options, so the
            // value does not get out.
            o.language = Texts::FromCode(s);
            if (o.language < 0) throw CLI::ValidationError("--language", "expected zh, en or vi, got '" + s + "'");
        },
        "The language of the texts for this run, not stored: zh, en or vi (default: the stored choice, else the system's)")
        ->type_name("CODE");
    cli.footer(kExitCodes);
}

}  // namespace

// exitCode is written only when nothing is returned; on success it keeps the caller's value.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{kAbout, "ragbrawl"};
    Describe(cli, o);
    try {
        // The checks registered by Describe run inside this call, and the first to throw ends it,
        // so a run reports one fault even if several options are wrong.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 leaves parse by an exception for --help too, with the success code, so help has to
        // be told apart from a fault here.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {  // --help
            // Prints the help text with the exit codes as its footer, and returns 0.
            exitCode = cli.exit(e);
            return std::nullopt;
        }
        // Printed here and not through cli.exit, which would return CLI11's own number for the
        // kind of error, while each fault of the command line ends with 2.
        std::cerr << "ragbrawl: " << e.what() << " (--help lists the options)\n";
        exitCode = 2;
        return std::nullopt;
    }
    return o;
}

std::vector<std::string> OptionNames() {
    Options o;
    CLI::App cli{kAbout, "ragbrawl"};
    Describe(cli, o);
    std::vector<std::string> names;
    for (const CLI::Option* option : cli.get_options()) {
        // CLI11 keeps the names without their dashes, so these are put back. The list includes -h
        // and --help, which CLI11 adds by itself.
        for (const std::string& s : option->get_snames()) names.push_back("-" + s);
        for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
    }
    return names;
}

std::vector<std::string> FlagNames() {
    Options o;
    CLI::App cli{kAbout, "ragbrawl"};
    Describe(cli, o);
    std::vector<std::string> names;
    for (const CLI::Option* option : cli.get_options())
        if (option->get_expected_min() == 0)
            for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
    return names;
}

}  // namespace rb
