#pragma once
// For targets whose inputs differ widely in cost (a view moved across the world, a movie whose
// reader builds a large index): the fuzzer is asked to weigh each saved input's share of its time
// by how long it runs, so that a few slow inputs found early do not take most of a campaign. The
// flag goes in front of the command line's own, which still have the last word.
#include <vector>

inline int WeighInputsByRunTime(int* argc, char*** argv)
{
    static char flag[] = "-entropic_scale_per_exec_time=1";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}
