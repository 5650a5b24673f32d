# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Asset generator for Earthguard: every picture, sound and tune is made here from code."""
