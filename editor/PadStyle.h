// The look the window hands the pad panel: the current skin's palette by role, the panel's
// small texts at 14 at least, and the editor's panel frame. Message thread only.
#pragma once

#include "ui/views/PadPanel.h"

zelk::pad::Style padStyleForCurrentSkin();
