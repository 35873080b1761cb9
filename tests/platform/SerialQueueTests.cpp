/*
 * Checks that a SerialQueue runs posted steps in order, reports a throwing step to the diagnostic
 * output without halting the steps after it, and refuses posts once stopped.
 */
#include "support/DiagnosticCapture.h"

#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace orlavo;
using namespace orlavo::test;

TEST (SerialQueue, RunsInOrderAndAThrowingStepIsReportedNotFatal)
{
    const DiagnosticCapture output;
    std::vector<int> steps; // written only on the queue's thread
    SerialQueue queue ("Test queue");

    queue.post ([&]
                {
                    steps.push_back (1);
                });
    queue.post ([]
                {
                    throw std::runtime_error ("broken step");
                });
    queue.post ([]
                {
                    // Not derived from std::exception, so it has no message and is reported as an
                    // unknown exception.
                    throw 42;
                });
    queue.post ([&]
                {
                    steps.push_back (2);
                });
    // Waits before reading steps, which the queue's thread may otherwise still be writing.
    queue.waitUntilIdle();

    EXPECT_EQ (steps, (std::vector<int> { 1, 2 }));
    EXPECT_NE (output.text().find ("Test queue step failed: broken step\n"), std::string::npos) << output.text();
    EXPECT_NE (output.text().find ("Test queue step failed: unknown exception\n"), std::string::npos) << output.text();

    queue.stop();
    // After stop, post returns false.
    EXPECT_FALSE (queue.post ([&]
                              {
                                  steps.push_back (3);
                              }));
}
