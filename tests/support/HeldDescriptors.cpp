#include "support/HeldDescriptors.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orlavo::test
{

HeldDescriptors::HeldDescriptors()
{
    // Without O_CLOEXEC and SOCK_CLOEXEC on purpose: what close-on-exec would not cover.
    const int opened = ::open (file.getFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    int ends[2] = { -1, -1 };

    if (opened >= 0 && ::socketpair (AF_UNIX, SOCK_STREAM, 0, ends) == 0)
    {
        held = { opened, ends[0], ends[1] };
    }
    else if (opened >= 0)
    {
        ::close (opened);
    }
}

HeldDescriptors::~HeldDescriptors()
{
    for (const int descriptor : held)
        ::close (descriptor);
}

} // namespace orlavo::test
