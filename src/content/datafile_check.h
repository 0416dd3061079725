#pragma once
// Character datafiles checked byte by byte before Allegro's loader sees them: the loader trusts
// the types, sizes and packed streams written in the file.

// 1 when the datafile at `path` holds `min_objects` to 256 objects of kinds that belong in a
// character, whose size fields are sane, whose data is all there, whose packed streams never read
// unset memory, and which together ask for at most 128 MB once loaded.
int datafile_check_fits(const char* path, int min_objects, int max_side);
