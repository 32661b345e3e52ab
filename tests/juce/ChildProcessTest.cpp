// JUCE's ChildProcess, as this tree compiles it: a child whose output was read leaves every
// descriptor but its own pipe alone when it goes. In a host, another thread may open a file
// the moment the pipe's number is free (a preset being read, the library's database); here the
// test takes that number itself, from inside the pipe's closing, and looks whether its file is
// still open afterwards.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Set by the test around the child's end: the next fclose on this thread hands the freed
// number to a file of the test's own.
thread_local bool tTakeFreedDescriptor = false;
int gTakenDescriptor = -1;

}  // namespace

// Every fclose of this program comes here; only the one the test waits for does more.
extern "C" int fclose(FILE* stream)
{
    using Fclose = int (*)(FILE*);
    static const auto realFclose = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
    const int descriptor = tTakeFreedDescriptor && stream != nullptr ? fileno(stream) : -1;
    const int result = realFclose(stream);
    if (descriptor >= 0)
    {
        tTakeFreedDescriptor = false;
        const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (file >= 0 && ::dup2(file, descriptor) == descriptor)
            gTakenDescriptor = descriptor;
        if (file >= 0 && file != descriptor)
            ::close(file);
    }
    return result;
}

TEST(JuceChildProcess, AChildWhoseOutputWasReadClosesOnlyItsOwnPipe)
{
    {
        juce::ChildProcess child;
        ASSERT_TRUE(child.start("echo hello", juce::ChildProcess::wantStdOut));
        EXPECT_EQ(juce::String("hello\n"), child.readAllProcessOutput());
        tTakeFreedDescriptor = true;
    }
    tTakeFreedDescriptor = false;
    ASSERT_GE(gTakenDescriptor, 0) << "the child's output was not read through a stream";
    EXPECT_NE(-1, ::fcntl(gTakenDescriptor, F_GETFD))
        << "the child closed a descriptor that was no longer its pipe";
    ::close(gTakenDescriptor);
}
