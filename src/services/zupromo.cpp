/*
 * Fetches a picture over the web and draws it as a button that opens an address when pressed.
 * LoadImage starts a routine that waits for the request frame by frame and ends by filling or
 * clearing TextureLoaded. OnGUI reads that texture together with canShow, so a finished download
 * stays invisible until showing is allowed. The two addresses have to be set before LoadImage is
 * called.
 */
#include "services/zupromo.h"

#include "platform/render.h"
#include "platform/share.h"
#include "platform/web.h"

namespace rb {

namespace {
constexpr float kMargin = 10;  // pixels between the button and the screen's edges
// A promotion picture larger than this is not a button picture.
constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
constexpr double kPictureTimeout = 15;
}  // namespace

RB_REFLECT(ZUPROMO, Component) {}

void ZUPROMO::SetupCrossPromotion(std::string clickUrl, std::string imageUrl, Vector2 buttonSize, CrossPromotionPosition corner) {
    CrossPromotionUrl = std::move(clickUrl);
    ImageUrl = std::move(imageUrl);
    size = buttonSize;
    position = corner;
    LoadImage();
}

void ZUPROMO::LoadImage() {
    // Both addresses are needed: a picture without a target would be a button that leads nowhere.
    if (ImageUrl.empty() || CrossPromotionUrl.empty()) return;
    // Stopping the earlier routine keeps a slow old download from overwriting the newer picture.
    if (download_) StopRoutine(download_);
    download_ = StartRoutine(DownloadImage(ImageUrl), "DownloadImage");
}

// The address is taken by value, so the routine keeps its own copy across frames even if ImageUrl
// changes meanwhile.
Routine ZUPROMO::DownloadImage(std::string url) {
    WebLimits limits;
    limits.maxBytes = kMaxPictureBytes;
    limits.timeoutSeconds = kPictureTimeout;
    std::shared_ptr<WebRequest> request = WebRequest::Get(url, limits);
    while (!request->isDone()) co_await NextFrame();
    const WebResult& r = request->result();
    std::string why;
    std::shared_ptr<Texture2D> picture;
    if (!r.ok) why = r.error.empty() ? Format("status %d", r.status) : r.error;
    else picture = Texture2D::Decode(r.body, &why);  // measured first: a picture too large is refused undecoded
    if (!picture) {
        Debug::LogWarning("cross promotion: the picture " + url + " did not load (" + why + "); no promotion button");
        // A failure also drops a picture loaded earlier, which takes the button off the screen.
        TextureLoaded.reset();
        co_return;
    }
    TextureLoaded = std::move(picture);
}

Rect ZUPROMO::ButtonRect(int screenWidth, int screenHeight) const {
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    switch (position) {
        case CrossPromotionPosition::TopLeft: return Rect(kMargin, kMargin, size.x, size.y);
        // With y running down, a 288 pixel button on a 1080 pixel high screen starts at 1080 - 288
        // - 10 = 782.
        case CrossPromotionPosition::BottomLeft: return Rect(kMargin, H - size.y - kMargin, size.x, size.y);
        case CrossPromotionPosition::TopRight: return Rect(W - size.x - kMargin, kMargin, size.x, size.y);
        case CrossPromotionPosition::BottomRight: return Rect(W - size.x - kMargin, H - size.y - kMargin, size.x, size.y);
    }
    return Rect(0, 0, size.x, size.y);
}

void ZUPROMO::OnGUI(Gui& gui) {
    // For the report: whether the button is on screen this frame.
    Application::SetProbe("promotion_shown", canShow && TextureLoaded ? 1 : 0);
    if (!canShow || !TextureLoaded) return;
    GuiStyle style;
    style.normal = style.hover = style.active = TextureLoaded;
    if (gui.Button(ButtonRect(Screen::width(), Screen::height()), "", style)) SystemLinks::OpenURL(CrossPromotionUrl);
}

}  // namespace rb
