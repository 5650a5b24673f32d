// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's picture: every step draws into a back buffer of this size,
// whatever the size of the window that shows it (see present.h).
#ifndef EARTHGUARD_PICTURE_H
#define EARTHGUARD_PICTURE_H

constexpr int WINDOW_W = 640;
constexpr int WINDOW_H = 592;

#endif
