/*
 * Holds the shared settings with the values they have before setup changes them.
 */
#include "platform/base/setup_settings.h"

SetupSettingsRecord SetupSettings{};
bool Use32BitTextures = false;
int32_t RenderTargetWidth = kDefaultRenderTargetSize;
int32_t RenderTargetHeight = kDefaultRenderTargetSize;
int32_t RenderTargetDetail = kDefaultRenderTargetSize;
