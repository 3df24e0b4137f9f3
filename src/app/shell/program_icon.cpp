/*
 * Computes the icon pixel by pixel from two integer distance tests, one for the planet's disc and
 * one for the flattened ring, and hands the finished square to the main window.
 */
#include "app/shell/program_icon.h"

#include "app/shell/app_shell.h"

void DrawProgramIcon(uint32_t* pixels) {
    constexpr int kCentre = kProgramIconSize / 2;
    constexpr int kRadius = kProgramIconSize / 4;
    constexpr uint32_t kPlanet = 0xFFF0C060;
    constexpr uint32_t kRing = 0xFFE0E0F0;
    for (int y = 0; y < kProgramIconSize; ++y) {
        for (int x = 0; x < kProgramIconSize; ++x) {
            const int dx = x - kCentre;
            const int dy = y - kCentre;
            const int disc = dx * dx + dy * dy;
            const int ring = dx * dx + 9 * dy * dy;
            uint32_t colour = 0;  // transparent around the planet
            if (disc <= kRadius * kRadius) colour = kPlanet;
            // Weighting dy by 9 makes the ring a third as high as it is wide. With a radius of 8
            // the band lies 12 to 16 pixels out sideways, 144 to 256 when squared.
            const bool onRing = ring >= (kRadius * 3 / 2) * (kRadius * 3 / 2) && ring <= (kRadius * 2) * (kRadius * 2);
            // The ring passes behind the planet above its centre and in front of it below.
            if (onRing && (dy > 0 || disc > kRadius * kRadius)) colour = kRing;
            pixels[y * kProgramIconSize + x] = colour;
        }
    }
}

void SetProgramIcon() {
    if (!GetMainWindow()) return;
    uint32_t pixels[kProgramIconSize * kProgramIconSize];
    DrawProgramIcon(pixels);
    MainWindow::SetIcon(pixels, kProgramIconSize, kProgramIconSize);
}
