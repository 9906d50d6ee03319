// The copy of the data folder that outlives the page. In the browser the folder lives in memory and
// is written back to the browser's storage (IndexedDB) after changes; natively it is on disk already
// and this does nothing. Engine-internal.
#pragma once

namespace rb {

#ifdef __EMSCRIPTEN__
// Something in the data folder changed: it is written back soon, once for a burst of changes. Any thread.
void DataFolderWritten();
#else
inline void DataFolderWritten() {}
#endif

}  // namespace rb
