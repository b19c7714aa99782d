#pragma once
// A list of a million calls fills about half a gigabyte that a fresh process has never
// touched: in 4 KiB pages that is over a hundred thousand page faults, a third of the
// command's time. glibc lays its heap out in transparent huge pages when its tunable
// `glibc.malloc.hugetlb` is 1, but it reads its tunables only when a process starts, from
// the environment. So a program that builds such lists asks for it by starting itself
// anew, once, with the tunable added.
namespace drevan::platform {

// Call first thing in main. Returns only in the process that is to do the work: when the
// kernel gives huge pages only to memory that asks for them ("madvise"), the program is
// started again in place (same process, same program file, same arguments) with the tunable added to
// GLIBC_TUNABLES; if that cannot be done, or the tunable is set already, or the kernel
// gives huge pages to all memory or to none, this one goes on as it is. The restarted
// process puts GLIBC_TUNABLES back as it was given, for the programs it starts.
// DREVAN_NO_HUGEPAGES=1 in the environment turns it off.
void restartWithHugePages(char** argv);

// What restartWithHugePages decides, for a given state of the kernel's setting (the text
// of /sys/kernel/mm/transparent_hugepage/enabled) and the environment.
enum class HugePagePlan { AsIs, Restart };
HugePagePlan hugePagePlan(const char* kernelSetting, const char* tunables, const char* marker,
                          const char* optOut);

} // namespace drevan::platform
