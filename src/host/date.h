// The current date and time as the system's fixed-width text.
#pragma once

namespace norvik {

const char *timeset();

}  // namespace norvik
