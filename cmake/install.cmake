# Installation layout of the game, its data and its desktop integration.
