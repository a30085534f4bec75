/*
 * Logs each file call whose kind the armed plan selects, and makes the one at the planned position
 * fail or kill the process.
 */
#include "platform/fault_seam.h"

#include <signal.h>

namespace dos::seam {

bool armed = false;

namespace {

Plan plan;
std::vector<Call> calls;

} // namespace

const char* KindName(Kind kind) {
    static const char* const names[kKinds] = {"write",  "flush",    "rename", "link",
                                              "unlink", "truncate", "create", "close"};
    return kind < kKinds ? names[kind] : "?";
}

void Arm(const Plan& p) {
    plan = p;
    calls.clear();
    armed = true;
}

void Disarm() { armed = false; }

const std::vector<Call>& Calls() { return calls; }

int Hit(Kind kind, const char* name) {
    if (!(plan.kinds & (1u << kind))) return 0;
    calls.push_back({kind, name ? name : ""});
    // The entry is already pushed, so the size is this call's own number: with at 3, two earlier
    // calls pass.
    if (calls.size() != plan.at) return 0;
    if (plan.kill) ::raise(SIGKILL);
    return plan.error;
}

} // namespace dos::seam
