#pragma once

/** Bytes that are not UTF-8, as an archive made on another system and unpacked byte for
    byte leaves them in a path. A lenient decoder stops counting at each of them while the
    bytes after it are still copied.
*/
struct ForeignBytes
{
    const char* description;
    const char* bytes;
};

inline constexpr ForeignBytes foreignBytes[] = {
    { "a lone continuation byte 0x80",   "\x80" },
    { "the overlong zero C0 80",         "\xc0\x80" },
    { "a bare lead byte E0",             "\xe0" },
    { "a bare lead byte F0",             "\xf0" },
};

/** A long tail of ordinary folder names to follow the foreign bytes. */
inline constexpr const char* ordinaryTail = "/Lead sounds for the big tour collection/Chorus and Delay/Recorded on the road/Final versions";
