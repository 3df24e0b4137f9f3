#pragma once
// How many processors this process may run on: its CPU affinity, which taskset, cgroups and
// container limits narrow, rather than the machine's whole count.

// At least 1.
int UsableProcessorCount();
