#pragma once

// How many processors this process may run on: those of its affinity where
// the system says, else all that the system has; at least 1.
int usable_processors();
