#pragma once
// The setup dialog: a small window titled "Tessaly" in which the viewer chooses how the demo
// runs. Usable with the mouse and the keyboard (Tab, Space, Return, Escape, arrow keys).

#include <cstdint>
#include <vector>

#include "app/shell/setup_choice.h"

constexpr int kDialogOk = 1;      // "Start Demo"
constexpr int kDialogCancel = 2;  // "Exit" or the close box
constexpr int kDialogNone = 0;    // still open

// Control ids, as the controls are numbered in the dialog.
constexpr int kIdStart = 1;
constexpr int kIdExit = 2;
constexpr int kIdResolution = 1001;
constexpr int kIdWindowed = 1002;
constexpr int kIdBits16 = 1007;
constexpr int kIdBits32 = 1008;
constexpr int kIdAntialias = 1010;
constexpr int kIdHighDetail = 1011;
constexpr int kIdTextures32 = 1012;
constexpr int kIdPicture = 105;

// The dialog's state and behaviour without a window, so it can be driven by tests.
class SetupDialogModel {
public:
    // Dialog units are drawn this many pixels wide and high.
    static constexpr int kPixelsPerUnit = 2;
    static constexpr int kWidthUnits = 255;
    static constexpr int kHeightUnits = 70;
    static constexpr int kWidth = kWidthUnits * kPixelsPerUnit;
    static constexpr int kHeight = kHeightUnits * kPixelsPerUnit;

    // Offers the four original resolutions, the first one selected.
    SetupDialogModel();
    // Offers this list (not empty), the item at `selected` selected.
    SetupDialogModel(std::vector<Resolution> resolutions, int selected);

    // The open list shows this many items at a time; the selection keeps itself in view.
    static constexpr int kVisibleItems = 4;

    // Pointer and keys; each returns kDialogOk, kDialogCancel or kDialogNone.
    int MouseDown(int x, int y);
    int MouseUp(int x, int y);
    int Key(uint32_t virtualKey, bool shift);

    // Draws the whole dialog into kWidth x kHeight ARGB pixels.
    void Draw(uint32_t* pixels) const;

    const SetupChoice& Choice() const { return choice_; }
    bool ListOpen() const { return listOpen_; }
    int FocusedId() const;
    // Centre of a control in pixels (of the closed combo box for kIdResolution).
    void ControlCentre(int id, int* x, int* y) const;

private:
    int Activate(int id);
    int ControlAt(int x, int y) const;
    int ListItemAt(int x, int y) const;
    void MoveFocus(int step);
    void MoveRadio();
    void Select(int item);
    int VisibleItems() const;

    SetupChoice choice_;
    int focus_ = 0;      // index into the tab order
    int pressed_ = -1;   // control id under a pressed mouse button
    bool listOpen_ = false;
    std::vector<Resolution> resolutions_;
    int selected_ = 0;
    int listTop_ = 0;    // the first item the open list shows
};

// Shows the dialog until the viewer confirms or cancels it, offering the display's modes after
// the four original resolutions, the desktop's own selected. Needs a display. Returns
// kDialogOk with the choice filled, kDialogCancel, or -1 when no window could be opened.
int RunSetupDialog(SetupChoice* choice);
