#include <emscripten.h>

#include "engine/prefs/data_sync.h"

namespace rb {

// The page's side (web/ragbrawl_pre.js) runs one write-back for every change queued before it
// starts; asked from a worker, the request goes to the main thread, which owns the file system.
void DataFolderWritten() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.ragbrawlData) Module.ragbrawlData.written();
    });
}

}  // namespace rb
