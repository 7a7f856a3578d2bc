// The kernels keep no global state, so calls on separate fields from several
// threads at once must give exactly the bits of the same calls made one after
// another. Run under ThreadSanitizer in CI, which also reports any data race.
#include "nonlinear/nonlinear_step.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"
#include "tests/support/kernel_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using beamstep::testing::allKernels;
using beamstep::testing::NamedKernel;
using beamstep::testing::randomField;
using beamstep::testing::sameBits;

struct Job {
    const NamedKernel* kernel;
    std::int32_t rowCount;
    std::int32_t colCount;
    double parameters[beamstep::testing::kernelTableParameters];
    std::vector<double> field;
};

std::vector<Job> makeJobs() {
    // Shapes with one unknown, tall, wide and square fields.
    const std::int32_t shapes[][2] = {{3, 2}, {5, 2}, {257, 17}, {31, 129}, {96, 96}, {512, 64}};
    std::vector<Job> jobs;
    std::uint64_t seed = 0;
    for (const NamedKernel& kernel : allKernels) {
        for (const auto& shape : shapes) {
            Job job{&kernel, shape[0], shape[1], {}, {}};
            std::memcpy(job.parameters, kernel.parameters, sizeof job.parameters);
            job.parameters[0] += 0.125 * static_cast<double>(seed % 5);  // vary the mesh ratio too
            job.field = randomField(static_cast<std::size_t>(shape[0]) * static_cast<std::size_t>(shape[1]), ++seed);
            jobs.push_back(std::move(job));
        }
    }
    return jobs;
}

std::vector<double> runJob(const Job& job) {
    std::vector<double> field = job.field;
    beamstep::testing::runKernel(*job.kernel, job.rowCount, job.colCount, job.parameters, field.data());
    return field;
}

TEST(Concurrency, AllKernelsAtOnceGiveTheSequentialBits) {
    const std::vector<Job> jobs = makeJobs();
    std::vector<std::vector<double>> sequential;
    for (const Job& job : jobs) sequential.push_back(runJob(job));

    constexpr int threadCount = 8;
    constexpr int rounds = 10;
    std::atomic<int> ready{0};
    std::vector<std::vector<int>> mismatches(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // Start together, and begin at different jobs, so that every
            // kernel runs alongside every other.
            ready.fetch_add(1);
            while (ready.load() < threadCount) std::this_thread::yield();
            for (int round = 0; round < rounds; ++round) {
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    const std::size_t j = (i + static_cast<std::size_t>(t) * 3) % jobs.size();
                    if (!sameBits(runJob(jobs[j]), sequential[j])) mismatches[t].push_back(static_cast<int>(j));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < threadCount; ++t) {
        for (int j : mismatches[t]) {
            const Job& job = jobs[static_cast<std::size_t>(j)];
            ADD_FAILURE() << "thread " << t << ": " << job.kernel->name << " " << job.rowCount << "x" << job.colCount
                          << " differs from its sequential result";
        }
    }
}

// The nonlinear sub-step alongside itself: each thread steps its own copies,
// several shapes and both signs of N, reading one shared input at a time.
TEST(Concurrency, NonlinearStepsAtOnceGiveTheSequentialBits) {
    struct NonlinearJob {
        std::ptrdiff_t rowCount, colCount;
        double N;
        std::vector<double> field;
    };
    const std::ptrdiff_t shapes[][2] = {{3, 1}, {40, 3}, {257, 17}, {1024, 4}};
    std::vector<NonlinearJob> jobs;
    std::uint64_t seed = 100;
    for (const auto& shape : shapes)
        for (const double N : {1.5, -0.75})
            jobs.push_back({shape[0], shape[1], N,
                            randomField(static_cast<std::size_t>(shape[0] * shape[1]), ++seed)});
    const auto run = [](const NonlinearJob& job) {
        std::vector<double> q(job.field.size());
        beamstep::nonlinearStep(job.rowCount, job.colCount, job.N, 0.05, 0.2, job.field.data(), q.data());
        return q;
    };
    std::vector<std::vector<double>> sequential;
    for (const NonlinearJob& job : jobs) sequential.push_back(run(job));

    constexpr int threadCount = 8;
    std::atomic<int> ready{0};
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < threadCount) std::this_thread::yield();
            for (int round = 0; round < 5; ++round)
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    const std::size_t j = (i + static_cast<std::size_t>(t)) % jobs.size();
                    if (!sameBits(run(jobs[j]), sequential[j])) ++mismatches[static_cast<std::size_t>(t)];
                }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < threadCount; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace
