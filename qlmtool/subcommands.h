// The subcommands of qlmtool. Each takes its arguments (args[0] is the subcommand's name) and
// returns the exit code: 0 done, 1 failed (or, for check, something found), 2 usage error.
#pragma once

#include <string>
#include <vector>

namespace tool {

int Catalog(const std::vector<std::string>& args);
int Bulletins(const std::vector<std::string>& args);
int Dupes(const std::vector<std::string>& args);
int SortedList(const std::vector<std::string>& args);
int Arc(const std::vector<std::string>& args);
int Dump(const std::vector<std::string>& args);
int Check(const std::vector<std::string>& args);
int Pack(const std::vector<std::string>& args);
int Sort(const std::vector<std::string>& args);
int Upper(const std::vector<std::string>& args);
int Import(const std::vector<std::string>& args);
int Export(const std::vector<std::string>& args);
int DupFiles(const std::vector<std::string>& args);

// True for the command lines that need no home, so no working directory on a drive: arc list,
// test and extract whose ARCHIVE and DIR are all Linux paths.
bool NeedsNoHome(const std::vector<std::string>& args);

} // namespace tool
