// The colour of an activity lamp beside a worker's check box.
#pragma once

namespace qtm {

enum class Lamp {
    Grey,   // idle
    Red,    // a request has just been sent
    Green,  // its reply phase is over
};

}  // namespace qtm
