// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a port provides: everything the game needs of the system it runs on.
// The rest of the game calls only the library and these functions, and each
// port defines all of them in its own folder, one file per concern:
//
//   src/linux/     the X11 desktop, POSIX signals, joydev, ALSA's writes
//   src/windows/   the Win32 desktop, a session's end, XInput and DirectInput
//   src/web/       a page in a browser (with the library's drivers for it
//                  in src/web/allegro/ and the page itself in src/web/page/)
//
// CMakeLists.txt picks the folder. A new port adds a folder with:
//   desktop.cpp  the room for the window, fullscreen, the settings' folder
//   system.cpp   the game's folder, a second copy, failures, letter keys
//   faults.cpp   signals, a lost display, the sound device's health
//   retrace.cpp  the 70 Hz frame clock
//   pad.cpp      the pad driver's layout, whether a pad is plugged in, and
//                the pads the port reads itself
#ifndef EARTHGUARD_PORT_H
#define EARTHGUARD_PORT_H

#include <allegro.h>

#include <chrono>
#include <string>

struct padlayout;
struct padstate;

// desktop.cpp: the window on the desktop.

// Before the library starts: the window's identity on the desktop beyond
// its title (on X11 its icon and WM_CLASS, which the desktop entry names).
void namewindow();

// The room a window may take: the desktop's size, or on Windows the work
// area of the monitor the window opens on.
void desktoproom(int &w, int &h);

// Readies the window for a mode of the whole screen's size, or for the
// window again, before the mode is set; false where the platform offers no
// fullscreen (the window then stays as it is).
bool framefullscreen(bool on);

// Tells the desktop that the window now covers the screen, or no longer
// does (EWMH's fullscreen state on X11); the window's size is already set.
void markfullscreen(bool on);

// Where the window sits, kept before fullscreen and put back after it.
void keepwindowplace();
void restorewindowplace();

// Writes the 32-bit picture scaled by k straight into the screen at (x, y)
// and shows it, where the platform's screen is plain memory (X11); false,
// having done nothing, where it is not.
bool presentscaled(BITMAP *picture, int k, int x, int y);

// After a picture is blitted to the screen: shows it now, where the system
// may hold it back. Under wine a window's picture reaches the screen when a
// thread of the game next waits for messages, which a pause that sleeps (a
// banner's, the player's) may not bring for a second or more.
void showpicturenow();

// The folder of the player's settings file, or "" when there is no home.
std::string settingsfolder();

// system.cpp: the system outside the frame loop.

// Before the library starts: makes the folder the game reads its images,
// sounds and the library's config from the current one, whatever folder it
// was started in. Where a launcher starts the game in its data folder
// (Linux), the folder is left as it is.
void entergamefolder();

// Whether another copy of the game is running; that copy's window is brought
// to the front, and this copy should end.
bool anothercopyrunning();

// Tells the player why the game cannot start: on stderr, and where no one
// sees a program's stderr (Windows), in a message box too.
void tellfailure(const char *text);

// What a player can do about a missing or damaged file of the game.
const char *missingfilehint();

// Waits, giving the platform its turn, until every instrument the tracks
// play is in the game's folder, or a close is requested. A web page loads
// those its title's track does not play behind the title screen; elsewhere
// they are all there from the start, and this returns at once.
void awaitinstruments();

// Takes the window off the screen at once when the game quits, before the
// library's own shutdown.
void hidewindow();

// The key[] index of the key labelled with this letter ('A' to 'Z') on the
// player's keyboard layout.
int letterkey(char letter);

// faults.cpp: what the desktop does to a running game beyond its window.

// Before the library starts: notes which ending signals the game was
// started with ignored, as the library's start-up replaces them.
void notesignals();

// Once the library has started: the ending signals request the close, as
// the close button does (those started ignored stay ignored), and a lost
// display ends the process at once with one line and status 1.
void guarddesktop();

// Once the library's timer runs: keeps the timer's sleeps short, as the
// library's shutdown waits for the one under way to end.
void shorttimersleeps();

// Before the library shuts down: spares its shutdown what the game no
// longer needs.
void leavedesktop();

// Before the sound starts again: forgets what the sound system read of its
// configuration, so that it reads it anew (a sound server that started
// since may change which device is the default).
void forgetsoundsetup();

// Whether every write to the sound device has failed for longer than span:
// the library's ALSA driver then goes on mixing, so its voices move while
// nothing plays. Where the platform cannot tell, never.
bool soundwritesfailing(std::chrono::milliseconds span);

// Before the sound starts again: the writes of the old device are forgotten.
void forgetsoundwrites();

// Whether the platform holds the sound device back for now, by its own
// rule rather than by a failure: a browser keeps a page silent until its
// first key press, click or touch. The mixer does not run meanwhile, and
// the sound watch waits instead of reopening the sound. Elsewhere, never.
bool soundheldback();

// While play holds (paused, or the window away) with its music paused: the
// platform may stop its sound device once what still sounds has ended, to
// spare the machine, and starts it again when the hold ends. Elsewhere
// the device plays on, silent.
void restsound(bool resting);

// How many times since start the sound device ran dry (the machine too busy
// to feed it): what follows plays late by the silence left. Where the
// platform cannot tell, 0.
long soundunderruns();

// retrace.cpp: the frame loop's pace.

// Sleeps until the next 1/RETRACE_HZ s deadline. A wait that starts more
// than a frame late starts a new series of deadlines from now, so a long
// stall (a pause, a hold) is never followed by a burst of catch-up frames.
void waitnextretrace();

// pad.cpp: the pad.

// The layout of the platform's pad driver.
const padlayout &nativepadlayout();

// Whether a pad is plugged in, asked of the system cheaply: the library's
// drivers keep the last state of a pad that is pulled out, and reading the
// devices again (install_joystick) is slow on Windows.
bool padpluggedin();

// A pad the port reads by itself rather than through the library's driver
// (XInput's on Windows): true, with its state now, while one is plugged in;
// false where there is none, and the library's pad is read instead.
bool readportpad(padstate &state);

#endif
