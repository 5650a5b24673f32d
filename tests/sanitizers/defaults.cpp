// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Linked into the sanitizer build's programs only: points LeakSanitizer at
// the suppressions for the libraries' own leaks, so every run of such a
// program (by ctest, by hand, from a copied data folder) uses them.
#ifndef EARTHGUARD_LSAN_SUPPRESSIONS
#error "EARTHGUARD_LSAN_SUPPRESSIONS must name the suppressions file"
#endif

extern "C" const char *__lsan_default_options()
{
    return "suppressions=" EARTHGUARD_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// The library's sound plugins have no frame pointers: the slow unwinder is
// needed to see the library call an allocation came from.
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
