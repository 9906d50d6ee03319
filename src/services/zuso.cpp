/*
 * Shares a screenshot through the system's sheet, opens the rating page, and saves numbered
 * screenshots on a key press. Sharing runs as a routine: read the finished frame, make it opaque,
 * encode it, write it to the cache folder, then hand over the path. A step that fails logs a
 * warning and ends the routine before the sheet opens.
 */
#include "services/zuso.h"

#include <filesystem>
#include <fstream>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/share.h"

namespace rb {

RB_REFLECT(ZUSO, Component) {
    t.Field("url", &ZUSO::url);
    t.Op("Share", &ZUSO::Share);
    t.Op("Rate", &ZUSO::Rate);
}

void ZUSO::Share() { StartRoutine(TakeSSAndShare(), "TakeSSAndShare"); }

Routine ZUSO::TakeSSAndShare() {
    // The pixels are read once the frame is complete; earlier, the picture could lack whatever is
    // drawn last.
    co_await EndOfFrame();
    std::shared_ptr<Texture2D> shot = ScreenCapture::ReadScreenPixels();
    if (!shot) {
        Debug::LogWarning("share: nothing is drawn in this run, so there is no screenshot to share");
        co_return;
    }
    // The share sheet takes an opaque picture.
    for (std::size_t i = 3; i < shot->pixels().size(); i += 4) shot->pixels()[i] = 255;
    shot->Apply();
    std::vector<std::uint8_t> png;
    const std::string path = (std::filesystem::path(Application::temporaryCachePath()) / kShareFile).string();
    if (!shot->EncodeToPNG(png)) {
        Debug::LogWarning("share: the screenshot could not be encoded");
        co_return;
    }
    // The PNG bytes are all that is needed from here, so the routine lets go of the picture before
    // writing.
    shot.reset();
    // Written beside and renamed over, so a share never finds half a picture.
    const std::string part = path + ".part";
    {
        // The inner block closes the stream, which flushes it, before the rename below.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            Debug::LogWarning("share: cannot write " + part);
            co_return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        Debug::LogWarning("share: cannot write " + path + ": " + ec.message());
        co_return;
    }
    ShareSheet::Share(path, kShareSubject, url);
}

void ZUSO::Rate() { SystemLinks::OpenURL(url); }

RB_REFLECT(ScreenshotTheGame, Component) {}

void ScreenshotTheGame::Update() {
    if (!Input::GetKeyDown(kKey)) return;
    Debug::Log("dit");
    const std::string path = (std::filesystem::path(Application::temporaryCachePath()) / ("image" + std::to_string(count) + ".jpg")).string();
    if (ScreenCapture::CaptureScreenshot(path)) Debug::Log("screenshot: " + path);
    // The number advances even when a capture fails, so numbers can have gaps.
    ++count;
}

}  // namespace rb
