#pragma once
// Frame sheet files checked byte by byte before Allegro's image loaders see them: those loaders
// trust the sizes, palette counts and run lengths written in the file.

// 1 when the image at `path` (PCX, BMP, TGA or LBM by its extension) is an 8-bit picture whose
// sides lie in 1..max_side and whose header and compressed runs stay inside the picture and the file.
int sheet_file_fits(const char* path, int max_side);
