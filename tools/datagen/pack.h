#pragma once
// Packing generated files into Allegro datafiles with the datafile tool, and running shell commands.
#include <string>
#include <vector>

// One object of a datafile: the file it is grabbed from and its datafile type ("BMP", "PAL", "FONT", "DATA").
struct PackItem {
    std::string file;
    std::string type;
};

// Quotes text for the POSIX shell.
std::string pack_quote(const std::string& text);
// Runs a shell command; false (and a message on stderr) when it fails.
bool pack_run(const std::string& command);
// Builds `out` afresh from the items, in their order, compressed and encrypted with the password;
// Allegro must be installed (its packfile layer writes the result).
bool pack_datafile(const std::string& dat_tool, const std::string& out, const std::vector<PackItem>& items,
                   const std::string& password);
// Creates the folder and any missing parents.
void pack_make_dir(const std::string& path);
