// Earthguard: defend the planet's population from falling asteroids.
#include <allegro.h>

#include "assets.h"
#include "frame.h"
#include "game.h"
#include "platform.h"
#include "shell.h"
#include "world.h"

int main()
{
    init();
    loadmusic();
    loadimages();
    requireassets();
    loadbullets();
    loadhealth();
    loadasteroids();
    instructions();
    if (soundon) {
        gameplaymidi(bgintro, TRUE);
    }
    while (!cgame->isOver()) {
        frame();
    }
    deinit();
    return 0;
}
END_OF_MAIN()
