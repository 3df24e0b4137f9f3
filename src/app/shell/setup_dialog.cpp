/*
 * Draws the setup dialog in software and turns mouse and key events into a SetupChoice. One
 * constant table of controls drives layout, hit testing, tab order and painting. SetupDialogModel
 * holds the state and makes no window calls: its event methods change the state and return
 * kDialogNone until something ends the dialog, and Draw paints all of it into a pixel buffer.
 * RunSetupDialog joins the model to the window in a loop of drawing, presenting and waiting for an
 * event.
 */
#include "app/shell/setup_dialog.h"

#include <cstddef>
#include <vector>

#include <cstdio>
#include <utility>

#include "app/shell/bitmap_font.h"
#include "platform/base/virtual_keys.h"
#include "platform/window/canvas_window.h"
#include "platform/window/display.h"

namespace {

enum class Kind { DefaultButton, Button, Combo, Check, Radio, Picture };

struct Control {
    int id;
    Kind kind;
    const char* text;
    int x, y, width, height;  // dialog units
};

// The order here is the tab order, and focus_ is an index into it. The picture has to stay last,
// because the loops up to kTabStops leave out just the final entry.
constexpr Control kControls[] = {
    {kIdStart, Kind::DefaultButton, "Start Demo", 138, 43, 50, 14},
    {kIdExit, Kind::Button, "Exit", 194, 43, 50, 14},
    {kIdResolution, Kind::Combo, nullptr, 138, 13, 107, 12},
    {kIdWindowed, Kind::Check, "Windowed", 70, 14, 50, 10},
    {kIdBits16, Kind::Radio, "16 Bit", 156, 30, 34, 10},
    {kIdBits32, Kind::Radio, "32 Bit", 193, 30, 34, 10},
    {kIdAntialias, Kind::Check, "Antialias", 70, 25, 42, 10},
    {kIdHighDetail, Kind::Check, "High Detail", 70, 36, 51, 10},
    {kIdTextures32, Kind::Check, "32 Bit Textures", 70, 47, 63, 10},
    {kIdPicture, Kind::Picture, nullptr, 7, 10, 55, 50},
};
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];
// Every control but the picture takes the focus, in this order.
constexpr int kTabStops = kControlCount - 1;

constexpr int kUnit = SetupDialogModel::kPixelsPerUnit;
constexpr int kListItemUnits = 9;
constexpr int kBoxSize = 10;      // pixels of a check box or radio button
constexpr int kTextScale = 1;
constexpr int kWaitMs = 100;

constexpr uint32_t kFace = 0xFFD4D0C8;
constexpr uint32_t kLight = 0xFFFFFFFF;
constexpr uint32_t kShadow = 0xFF808080;
constexpr uint32_t kDark = 0xFF404040;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kField = 0xFFFFFFFF;
constexpr uint32_t kHighlight = 0xFF0A246A;

struct Rect {
    int x, y, w, h;
    // The left and top edges count, the right and bottom ones do not, so controls or rows that
    // touch never both claim a pixel.
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

Rect PixelRect(const Control& c) { return {c.x * kUnit, c.y * kUnit, c.width * kUnit, c.height * kUnit}; }

// Null for an id that is not in the table. The callers here dereference the result at once, so
// they must pass the id of a listed control.
const Control* FindControl(int id) {
    for (const Control& c : kControls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The rectangle of the open list's row (0 = the top one shown).
Rect ListItemRect(int row) {
    // The rows hang directly below the combo box. In dialog units the box ends at 13 + 12 = 25, so
    // row 0 covers 25 to 34 and lies over the radio buttons, which start at 30.
    const Rect combo = PixelRect(*FindControl(kIdResolution));
    return {combo.x, combo.y + combo.h + row * kListItemUnits * kUnit, combo.w, kListItemUnits * kUnit};
}

struct ResolutionText {
    // Room for the longest result: two 11-character numbers such as -2147483648, the 'x' and the
    // terminator make 24.
    char text[24];
    explicit ResolutionText(const Resolution& r) {
        snprintf(text, sizeof text, "%dx%d", static_cast<int>(r.width), static_cast<int>(r.height));
    }
};

// Drawing into the dialog's pixels.
struct Canvas {
    uint32_t* pixels;
    // Clips pixel by pixel, so a rectangle may hang over an edge, and one without width or height
    // paints nothing.
    void Fill(const Rect& r, uint32_t colour) const {
        for (int y = r.y; y < r.y + r.h; ++y) {
            if (y < 0 || y >= SetupDialogModel::kHeight) continue;
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (x >= 0 && x < SetupDialogModel::kWidth) pixels[y * SetupDialogModel::kWidth + x] = colour;
            }
        }
    }
    // The bottom and right lines come last, so the top-right and bottom-left corners take
    // bottomRight. Light above dark looks raised, the reverse sunken.
    void Frame(const Rect& r, uint32_t topLeft, uint32_t bottomRight) const {
        Fill({r.x, r.y, r.w, 1}, topLeft);
        Fill({r.x, r.y, 1, r.h}, topLeft);
        Fill({r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
        Fill({r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
    }
    void Dotted(const Rect& r) const {
        for (int x = r.x; x < r.x + r.w; x += 2) {
            Fill({x, r.y, 1, 1}, kInk);
            Fill({x, r.y + r.h - 1, 1, 1}, kInk);
        }
        for (int y = r.y; y < r.y + r.h; y += 2) {
            Fill({r.x, y, 1, 1}, kInk);
            Fill({r.x + r.w - 1, y, 1, 1}, kInk);
        }
    }
    void Text(int x, int y, const char* text, uint32_t colour) const {
        DrawText(pixels, SetupDialogModel::kWidth, SetupDialogModel::kHeight, x, y, text, colour, kTextScale);
    }
};

// The picture beside the controls: a dusk gradient with a ringed planet of our own.
void DrawPicture(const Canvas& canvas, const Rect& r) {
    const int cx = r.x + r.w / 2;
    const int cy = r.y + r.h / 2;
    const int radius = r.w / 4;
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            // Red climbs from 20 towards 140 down the picture while blue falls from 120 towards
            // 40; halfway both are 80.
            const uint32_t red = static_cast<uint32_t>(20 + 120 * y / r.h);
            const uint32_t blue = static_cast<uint32_t>(120 - 80 * y / r.h);
            uint32_t colour = 0xFF000000 | (red << 16) | (30u << 8) | blue;
            const int dx = r.x + x - cx;
            const int dy = r.y + y - cy;
            if (dx * dx + dy * dy <= radius * radius) colour = 0xFFF0C060;
            const int ring = dx * dx + 9 * dy * dy;
            // The ring reaches 2 * radius sideways, at most half the picture's width, so it fits.
            // The last condition hides its upper half where the planet covers it.
            if (ring >= (radius * 3 / 2) * (radius * 3 / 2) && ring <= (radius * 2) * (radius * 2) && (dy > 0 || dx * dx + dy * dy > radius * radius)) {
                colour = 0xFFE0E0F0;
            }
            canvas.Fill({r.x + x, r.y + y, 1, 1}, colour);
        }
    }
    canvas.Frame(r, kShadow, kLight);
}

void DrawButton(const Canvas& canvas, const Control& c, bool focused, bool pressed, bool isDefault) {
    const Rect r = PixelRect(c);
    canvas.Fill(r, kFace);
    // The outermost pixel line is set aside for this border even when it is not drawn, so the
    // bevel inside stays put as the focus moves.
    if (isDefault || focused) canvas.Frame(r, kInk, kInk);
    const Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    if (pressed) {
        canvas.Frame(inner, kShadow, kShadow);
    } else {
        canvas.Frame(inner, kLight, kDark);
    }
    const int offset = pressed ? 1 : 0;
    canvas.Text(r.x + (r.w - TextWidth(c.text, kTextScale)) / 2 + offset,
                r.y + (r.h - kGlyphHeight * kTextScale) / 2 + offset, c.text, kInk);
    if (focused) canvas.Dotted({r.x + 4, r.y + 4, r.w - 8, r.h - 8});
}

void DrawToggle(const Canvas& canvas, const Control& c, bool checked, bool focused) {
    const Rect r = PixelRect(c);
    const Rect box{r.x, r.y + (r.h - kBoxSize) / 2, kBoxSize, kBoxSize};
    canvas.Fill(box, kField);
    canvas.Frame(box, kShadow, kLight);
    if (checked) {
        // Both marks sit centred in the 10-pixel box: 3 + 4 + 3 for a radio button, 2 + 6 + 2 for
        // a check box. A new kBoxSize needs new numbers here.
        const Rect mark = c.kind == Kind::Radio ? Rect{box.x + 3, box.y + 3, 4, 4} : Rect{box.x + 2, box.y + 2, 6, 6};
        canvas.Fill(mark, kInk);
    }
    const int textX = box.x + kBoxSize + 4;
    const int textY = r.y + (r.h - kGlyphHeight * kTextScale) / 2;
    canvas.Text(textX, textY, c.text, kInk);
    if (focused) canvas.Dotted({textX - 2, textY - 2, TextWidth(c.text, kTextScale) + 4, kGlyphHeight * kTextScale + 4});
}

// selected must be a valid index and top + rows must not pass the end of items, since the vector
// is indexed unchecked. In the model, Select and VisibleItems see to that.
void DrawCombo(const Canvas& canvas, const Control& c, const std::vector<Resolution>& items, int selected, int top,
               int rows, bool focused, bool open) {
    const Rect r = PixelRect(c);
    canvas.Fill(r, kField);
    canvas.Frame(r, kShadow, kLight);
    const Rect arrow{r.x + r.w - r.h, r.y + 1, r.h - 1, r.h - 2};
    canvas.Fill(arrow, kFace);
    canvas.Frame(arrow, kLight, kDark);
    for (int i = 0; i < 4; ++i) {
        // Four centred lines, 7, 5, 3 and 1 pixels wide, form the down arrow.
        canvas.Fill({arrow.x + arrow.w / 2 - 3 + i, arrow.y + arrow.h / 2 - 1 + i, 7 - 2 * i, 1}, kInk);
    }
    const Rect textArea{r.x + 2, r.y + 2, r.w - r.h - 3, r.h - 4};
    // The box is highlighted only while the list is closed; once open, the selected row carries
    // the highlight instead.
    if (focused && !open) canvas.Fill(textArea, kHighlight);
    const uint32_t ink = focused && !open ? kLight : kInk;
    canvas.Text(r.x + 4, r.y + (r.h - kGlyphHeight * kTextScale) / 2, ResolutionText(items[selected]).text, ink);
    if (!open) return;
    for (int row = 0; row < rows; ++row) {
        const int item = top + row;
        const Rect line = ListItemRect(row);
        canvas.Fill(line, item == selected ? kHighlight : kField);
        canvas.Text(line.x + 4, line.y + (line.h - kGlyphHeight * kTextScale) / 2, ResolutionText(items[item]).text,
                    item == selected ? kLight : kInk);
    }
    const Rect first = ListItemRect(0);
    canvas.Frame({first.x, first.y, first.w, first.h * rows}, kInk, kInk);
    // Small marks at the right end say that more items lie above or below the rows shown.
    if (top > 0) canvas.Fill({first.x + first.w - 8, first.y + 3, 4, 2}, kShadow);
    if (top + rows < static_cast<int>(items.size())) {
        const Rect last = ListItemRect(rows - 1);
        canvas.Fill({last.x + last.w - 8, last.y + last.h - 5, 4, 2}, kShadow);
    }
}

}  // namespace

SetupDialogModel::SetupDialogModel()
    : SetupDialogModel(std::vector<Resolution>(kOriginalResolutions, kOriginalResolutions + kOriginalResolutionCount),
                       0) {}

SetupDialogModel::SetupDialogModel(std::vector<Resolution> resolutions, int selected)
    : resolutions_(std::move(resolutions)) {
    // Select and Draw index the list without a check, so it must hold at least one entry; an empty
    // one is replaced by the original sizes.
    if (resolutions_.empty()) {
        resolutions_.assign(kOriginalResolutions, kOriginalResolutions + kOriginalResolutionCount);
    }
    // Going through Select gives choice_ a size even if the user never touches the list.
    Select(selected >= 0 && selected < static_cast<int>(resolutions_.size()) ? selected : 0);
}

int SetupDialogModel::VisibleItems() const {
    const int count = static_cast<int>(resolutions_.size());
    return count < kVisibleItems ? count : kVisibleItems;
}

// item must be a valid index. Keeps selected_, the size in choice_ and the scroll position in
// step, moving listTop_ by the least that brings the item into view. If six rows showed from item
// 0, choosing item 8 would give 8 - 6 + 1 = 3, so items 3 to 8 show.
void SetupDialogModel::Select(int item) {
    selected_ = item;
    choice_.width = resolutions_[static_cast<size_t>(item)].width;
    choice_.height = resolutions_[static_cast<size_t>(item)].height;
    if (selected_ < listTop_) listTop_ = selected_;
    if (selected_ >= listTop_ + VisibleItems()) listTop_ = selected_ - VisibleItems() + 1;
}

int SetupDialogModel::FocusedId() const { return kControls[focus_].id; }

void SetupDialogModel::ControlCentre(int id, int* x, int* y) const {
    const Rect r = PixelRect(*FindControl(id));
    *x = r.x + r.w / 2;
    *y = r.y + r.h / 2;
}

int SetupDialogModel::ControlAt(int x, int y) const {
    for (const Control& c : kControls) {
        // The picture is passed over, so a press on it counts as one on empty space.
        if (c.kind != Kind::Picture && PixelRect(c).Contains(x, y)) return c.id;
    }
    return -1;
}

// Adds listTop_ to turn a row on screen into an item: row 2 of a list scrolled to 3 is item 5. It
// does not look at listOpen_, so the caller tests that first.
int SetupDialogModel::ListItemAt(int x, int y) const {
    for (int row = 0; row < VisibleItems(); ++row) {
        if (ListItemRect(row).Contains(x, y)) return listTop_ + row;
    }
    return -1;
}

// Shared by a finished click and the space bar. Only the two push buttons return something other
// than kDialogNone. Check boxes flip, while radio buttons set a fixed value, so activating the
// checked one changes nothing.
int SetupDialogModel::Activate(int id) {
    switch (id) {
        case kIdStart:
            return kDialogOk;
        case kIdExit:
            return kDialogCancel;
        case kIdResolution:
            listOpen_ = !listOpen_;
            break;
        case kIdWindowed:
            choice_.windowed = !choice_.windowed;
            break;
        case kIdBits16:
            choice_.use16Bit = true;
            break;
        case kIdBits32:
            choice_.use16Bit = false;
            break;
        case kIdAntialias:
            choice_.antialias = !choice_.antialias;
            break;
        case kIdHighDetail:
            choice_.highDetail = !choice_.highDetail;
            break;
        case kIdTextures32:
            choice_.textures32Bit = !choice_.textures32Bit;
            break;
        default:
            break;
    }
    return kDialogNone;
}

int SetupDialogModel::MouseDown(int x, int y) {
    // A press closes the open list, on a row or not, and goes no further. Without the early
    // return, a press on row 0 could also reach the "16 Bit" button beneath it, and one on the
    // combo box would open the list again at once.
    if (listOpen_) {
        const int item = ListItemAt(x, y);
        if (item >= 0) Select(item);
        listOpen_ = false;
        pressed_ = -1;
        return kDialogNone;
    }
    pressed_ = ControlAt(x, y);
    // The press alone moves the focus, even if the release then lands elsewhere.
    for (int i = 0; i < kTabStops; ++i) {
        if (kControls[i].id == pressed_) focus_ = i;
    }
    // The list opens as the button goes down, like a drop-down list does.
    if (pressed_ == kIdResolution) {
        // Forgetting the press keeps the release from reaching Activate, which would toggle the
        // list shut again.
        pressed_ = -1;
        listOpen_ = true;
    }
    return kDialogNone;
}

int SetupDialogModel::MouseUp(int x, int y) {
    const int pressed = pressed_;
    pressed_ = -1;
    // A click counts only when the button goes down and up on the same control, so sliding off
    // before the release cancels it.
    if (pressed < 0 || ControlAt(x, y) != pressed) return kDialogNone;
    return Activate(pressed);
}

void SetupDialogModel::MoveFocus(int step) {
    listOpen_ = false;
    // Adding kTabStops keeps the remainder from going negative: a step of -1 from the first stop
    // gives (0 - 1 + 9) % 9 = 8, the last.
    focus_ = (focus_ + step + kTabStops) % kTabStops;
}

// With just two buttons, either direction means the other one. The focus follows the check mark,
// so a later Space acts on the button now checked.
void SetupDialogModel::MoveRadio() {
    choice_.use16Bit = !choice_.use16Bit;
    for (int i = 0; i < kTabStops; ++i) {
        if (kControls[i].id == (choice_.use16Bit ? kIdBits16 : kIdBits32)) focus_ = i;
    }
}

// Returns kDialogOk or kDialogCancel when the key ends the dialog. An open list absorbs the first
// Escape or Enter, so leaving then takes a second press.
int SetupDialogModel::Key(uint32_t virtualKey, bool shift) {
    const int id = FocusedId();
    switch (virtualKey) {
        case kKeyTab:
            MoveFocus(shift ? -1 : 1);
            return kDialogNone;
        case kKeyEscape:
            if (listOpen_) {
                listOpen_ = false;
                return kDialogNone;
            }
            return kDialogCancel;
        case kKeyEnter:
            if (listOpen_) {
                listOpen_ = false;
                return kDialogNone;
            }
            // Return presses the focused button, or else the default one.
            return id == kIdExit ? kDialogCancel : kDialogOk;
        case kKeySpace:
            return Activate(id);
        case kKeyF4:
            if (id == kIdResolution) listOpen_ = !listOpen_;
            return kDialogNone;
        case kKeyUp:
        case kKeyDown:
        case kKeyLeft:
        case kKeyRight: {
            const bool forward = virtualKey == kKeyDown || virtualKey == kKeyRight;
            if (id == kIdResolution) {
                const int next = selected_ + (forward ? 1 : -1);
                // Stops at both ends instead of wrapping, and works with the list closed too. The
                // choice changes at once, so a later Escape closes the list without bringing back
                // the earlier size.
                if (next >= 0 && next < static_cast<int>(resolutions_.size())) Select(next);
            } else if (id == kIdBits16 || id == kIdBits32) {
                MoveRadio();
            } else {
                MoveFocus(forward ? 1 : -1);
            }
            return kDialogNone;
        }
        default:
            return kDialogNone;
    }
}

// pixels must hold kWidth * kHeight values. The whole area is repainted on each call, so nothing
// from an earlier drawing has to be cleared.
void SetupDialogModel::Draw(uint32_t* pixels) const {
    const Canvas canvas{pixels};
    canvas.Fill({0, 0, kWidth, kHeight}, kFace);
    const int focused = FocusedId();
    for (const Control& c : kControls) {
        const bool hasFocus = c.id == focused;
        switch (c.kind) {
            case Kind::DefaultButton:
            case Kind::Button:
                DrawButton(canvas, c, hasFocus, pressed_ == c.id, c.kind == Kind::DefaultButton);
                break;
            case Kind::Check: {
                const bool checked = (c.id == kIdWindowed && choice_.windowed) ||
                                     (c.id == kIdAntialias && choice_.antialias) ||
                                     (c.id == kIdHighDetail && choice_.highDetail) ||
                                     (c.id == kIdTextures32 && choice_.textures32Bit);
                DrawToggle(canvas, c, checked, hasFocus);
                break;
            }
            case Kind::Radio:
                // One comparison serves both buttons: for "32 Bit" the left side is false, so it
                // shows as checked exactly when use16Bit is false.
                DrawToggle(canvas, c, (c.id == kIdBits16) == choice_.use16Bit, hasFocus);
                break;
            case Kind::Picture:
                DrawPicture(canvas, PixelRect(c));
                break;
            case Kind::Combo:
                break;
        }
    }
    // The combo box last, so its open list lies over the controls below it.
    DrawCombo(canvas, *FindControl(kIdResolution), resolutions_, selected_, listTop_, VisibleItems(),
              focused == kIdResolution, listOpen_);
}

// Returns -1 when the window cannot be opened, else kDialogOk or kDialogCancel. *choice is written
// on OK alone and never read, so the dialog starts from the model's own state and cancelling
// leaves the caller's values as they were.
int RunSetupDialog(SetupChoice* choice) {
    if (CanvasWindow::Open("Tessaly", SetupDialogModel::kWidth, SetupDialogModel::kHeight) != 0) return -1;
    std::vector<Resolution> modes;
    for (const Display::ScreenMode& m : Display::Modes()) modes.push_back({m.width, m.height});
    const std::vector<Resolution> list = ResolutionList(modes);
    Display::ScreenMode desktop;
    // FindResolution gives -1 when the desktop's size is not listed; the next line turns that into
    // 0, the 640x480 entry that ResolutionList puts first.
    const int selected = Display::DesktopMode(&desktop) ? FindResolution(list, desktop.width, desktop.height) : 0;
    SetupDialogModel model(list, selected < 0 ? 0 : selected);
    std::vector<uint32_t> pixels(static_cast<size_t>(SetupDialogModel::kWidth) * SetupDialogModel::kHeight);
    int result = kDialogNone;
    while (result == kDialogNone) {
        // Drawn on every pass, so the effect of one event shows before the wait for the next.
        model.Draw(pixels.data());
        CanvasWindow::Present(pixels.data());
        const CanvasEvent event = CanvasWindow::WaitEvent(kWaitMs);
        switch (event.kind) {
            case CanvasEvent::Kind::Close:
                result = kDialogCancel;
                break;
            case CanvasEvent::Kind::MouseDown:
                result = model.MouseDown(event.x, event.y);
                break;
            case CanvasEvent::Kind::MouseUp:
                result = model.MouseUp(event.x, event.y);
                break;
            case CanvasEvent::Kind::KeyDown:
                result = model.Key(event.key, event.shift);
                break;
            case CanvasEvent::Kind::None:
                break;
        }
    }
    CanvasWindow::Close();
    if (result == kDialogOk) *choice = model.Choice();
    return result;
}
