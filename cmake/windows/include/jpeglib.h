// Stands in front of libjpeg's own header in the MinGW build.
//
// JUCE includes <jpeglib.h> inside a namespace of its own and, with MinGW's GCC,
// expects `boolean` to be declared in that namespace. libjpeg's Windows
// configuration declares it only when <windows.h> has not already done so, and
// JUCE has always included <windows.h> by then, so the name is missing. It is
// declared here with the type both of them use (unsigned char), which keeps the
// structures libjpeg shares with JUCE laid out alike on both sides.

#if defined (__MINGW32__) && ! defined (__clang__)
typedef unsigned char boolean;
#endif

#include_next <jpeglib.h>
