/* SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/* Allegro's platform choice for the browser build (Emscripten): a POSIX
 * system without X, threads or assembler; its drivers are in src/web/allegro. */
#define ALLEGRO_UNIX
#define ALLEGRO_EMSCRIPTEN

#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
