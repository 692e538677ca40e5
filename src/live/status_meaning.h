// What TALQ's exit status means, for the screen the technician reads when
// the run has ended: the program's statuses as the bare-PC build's end
// screen words them, and those talq itself gives on a Linux machine.
#pragma once

#include <string>
#include <vector>

namespace live {

// `args` is the command line the program ran with: the statuses of the
// silent run (S) mean other things than those of the other runs.
std::string StatusMeaning(int status, const std::vector<std::string>& args);

}  // namespace live
