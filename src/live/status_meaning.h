// What TALQ's exit status means, in the words of the README's tables, for
// the screen the technician reads when the run has ended.
#pragma once

#include <string>
#include <vector>

namespace live {

// `args` is the command line the program ran with: the statuses of the
// silent run (S) mean other things than those of the other runs.
std::string StatusMeaning(int status, const std::vector<std::string>& args);

}  // namespace live
