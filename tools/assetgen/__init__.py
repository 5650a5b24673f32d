"""Asset generator for Earthguard: every picture, sound and tune is made here from code."""
