#pragma once
// The box the JPEG reader's first warning of an image becomes: the library's text under
// "Kovalith.dll - JPEG-Warnung", OK and Cancel, the stop icon. main() installs it as the
// image loader's warning hook before the first window opens.

#include <string>

// True for OK (the load goes on), false for Cancel (the load stops with 128).
bool ShowJpegWarningBox(const std::string& text, const std::string& caption);
void InstallJpegWarningBox();
