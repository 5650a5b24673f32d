# The library's own config file beside the game: sound settings and the MIDI patch set.
