/*
 * Turns a list of PNG jobs into files through one task pool. Repeated plain resizes are folded
 * onto the first job that asks for them. Jobs a BoxResizeBatch covers are grouped by source, so
 * one banded pass makes all their sizes; the rest run as direct tasks, largest size first. Every
 * image then goes to encode, which spreads its compression over the pool in pieces. The last piece
 * or band to end, counted down on an atomic, does the closing step, and per-job failures are
 * rethrown in job order only after pool.run returns.
 */
#include "fs/icons/png_jobs.h"

#include "fs/icons/box_resize_batch.h"
#include "fs/icons/png_encoder.h"
#include "fs/icons/task_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <tuple>

namespace lockstep {

namespace {

// The jobs that take one source: the sizes its one pass makes, and the
// jobs that want each of them.
struct SourceGroup {
    std::shared_ptr<const Image> source;
    std::vector<BoxResizeBatch::Target> targets;
    std::vector<std::vector<size_t>> jobsOfTarget;
    std::unique_ptr<BoxResizeBatch> batch;
    // Counts down from the number of bands; the band that takes it to zero hands out the finished
    // sizes.
    std::atomic<size_t> bandsLeft{0};
    std::vector<std::exception_ptr> bandFailures;
    // The source laid over white, for the few sizes that are no box of it.
    std::once_flag flattenOnce;
    // Made at most once, through flattenOnce, by whichever direct job of this source needs it
    // first; the others reuse it.
    std::shared_ptr<const Image> flattened;
};

// An image being compressed in pieces; the last piece to end writes the file.
struct Encoding {
    std::shared_ptr<const Image> image;
    std::unique_ptr<PngEncoder> encoder;
    std::atomic<size_t> piecesLeft{0};
    std::vector<std::exception_ptr> failures;
};

// Enough bands for two cores to share a pass evenly; a band reads a few
// source rows twice where it meets the next, so not too many.
size_t bandsFor(const Image& source)
{
    // One band per 128 source rows, from 1 to 8: 100 rows give 0 and so 1 band, 300 give 2, and
    // 1024 or more give 8.
    return std::clamp<size_t>(static_cast<size_t>(source.height()) / 128, 1, 8);
}

}  // namespace

std::vector<std::string> makePngFiles(const std::vector<PngJob>& jobs, unsigned threads)
{
    const size_t count = jobs.size();
    std::vector<std::string> files(count);
    std::vector<std::exception_ptr> failures(count);

    // A plain resize asked for twice is made once.
    std::vector<size_t> sameAs(count);
    // Keyed on the source's address, the size and the job's own flatten flag, so a job with a
    // finish or a make never joins a duplicate.
    std::map<std::tuple<const Image*, int, bool>, size_t> plain;
    for (size_t i = 0; i < count; ++i) {
        sameAs[i] = i;
        const PngJob& job = jobs[i];
        if (job.make || job.finish || !job.source)
            continue;
        // try_emplace keeps the first index, so each duplicate points at the earliest job, and its
        // result is copied after the pool ends.
        const auto [it, added] = plain.try_emplace({job.source.get(), job.size, job.flatten}, i);
        if (!added)
            sameAs[i] = it->second;
    }

    TaskPool pool;

    auto encode = [&](size_t index, std::shared_ptr<const Image> image) {
        // Held through shared_ptr by every piece task, so the encoder and image live until the
        // last piece ends, after encode has returned.
        auto state = std::make_shared<Encoding>();
        state->image = std::move(image);
        state->encoder = std::make_unique<PngEncoder>(*state->image);
        const size_t pieces = state->encoder->pieces();
        state->piecesLeft = pieces;
        state->failures.resize(pieces);
        auto piece = [&files, &failures, index, state](size_t p) {
            try {
                state->encoder->compressPiece(p);
            } catch (...) {
                state->failures[p] = std::current_exception();
            }
            // fetch_sub returns the value before the subtraction, so 1 means this was the last
            // piece; acq_rel makes the other pieces' results and failures visible to it.
            if (state->piecesLeft.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
            for (const std::exception_ptr& failure : state->failures) {
                if (failure) {
                    failures[index] = failure;
                    return;
                }
            }
            try {
                files[index] = state->encoder->file();
            } catch (...) {
                failures[index] = std::current_exception();
            }
        };
        // Queues pieces pieces-1 down to 1 and compresses piece 0 on the calling thread. A
        // one-piece image never touches the pool.
        for (size_t p = pieces; p-- > 1;)
            pool.addFirst([piece, p] { piece(p); });
        piece(0);
    };

    auto finishAndEncode = [&](size_t index, const std::shared_ptr<const Image>& resized) {
        try {
            const PngJob& job = jobs[index];
            // A job without finish shares the resized image itself, so jobs of one target that
            // have no finish all encode the same Image.
            encode(index, job.finish ? std::make_shared<const Image>(job.finish(*resized)) : resized);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };

    // Jobs that are no box resize, largest first; the others by source.
    std::vector<size_t> direct;
    std::vector<std::unique_ptr<SourceGroup>> groups;
    std::map<const Image*, SourceGroup*> groupOf;
    std::map<std::tuple<const Image*, int, bool>, size_t> targetOf;
    for (size_t i = 0; i < count; ++i) {
        const PngJob& job = jobs[i];
        if (sameAs[i] != i)
            continue;
        // make jobs, jobs without a source, and sizes the batch does not cover go direct; the rest
        // are gathered by source.
        if (job.make || !job.source || !BoxResizeBatch::covers(*job.source, job.size, job.size)) {
            direct.push_back(i);
            continue;
        }
        SourceGroup*& group = groupOf[job.source.get()];
        if (!group) {
            groups.push_back(std::make_unique<SourceGroup>());
            group = groups.back().get();
            group->source = job.source;
        }
        // Flattening a source without alpha changes nothing, so such a job shares its target with
        // the unflattened one.
        const bool flatten = job.flatten && job.source->hasAlpha();
        const auto [it, added] = targetOf.try_emplace({job.source.get(), job.size, flatten}, group->targets.size());
        if (added) {
            group->targets.push_back({job.size, job.size, flatten});
            group->jobsOfTarget.emplace_back();
        }
        group->jobsOfTarget[it->second].push_back(i);
    }
    // make jobs rank as 0 and, because the sort is stable, keep their order after every resize.
    auto pixels = [&](size_t i) { return jobs[i].make ? 0 : jobs[i].size; };
    std::stable_sort(direct.begin(), direct.end(), [&](size_t a, size_t b) { return pixels(a) > pixels(b); });

    for (const size_t i : direct) {
        pool.add([&, i] {
            try {
                const PngJob& job = jobs[i];
                if (job.make) {
                    encode(i, std::make_shared<const Image>(job.make()));
                    return;
                }
                const Image& source = *job.source;
                std::shared_ptr<const Image> from = job.source;
                if (job.flatten && source.hasAlpha()) {
                    // groupOf is no longer changed once tasks run, so it is only read here. A
                    // direct job reuses the group's flattened source when its source also has box
                    // targets.
                    SourceGroup* group = groupOf.contains(&source) ? groupOf.at(&source) : nullptr;
                    if (group) {
                        std::call_once(group->flattenOnce,
                                       [&] { group->flattened = std::make_shared<const Image>(flattened(source)); });
                        from = group->flattened;
                    } else {
                        from = std::make_shared<const Image>(flattened(source));
                    }
                }
                // A source already at the asked size is used as it is, without resizing.
                if (from->width() != job.size || from->height() != job.size)
                    from = std::make_shared<const Image>(from->resized(job.size, job.size));
                finishAndEncode(i, from);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
    }

    for (const std::unique_ptr<SourceGroup>& owned : groups) {
        SourceGroup* group = owned.get();
        group->batch = std::make_unique<BoxResizeBatch>(group->source, group->targets, bandsFor(*group->source),
                                                        flattenedBackground);
        const size_t bands = group->batch->bands();
        group->bandsLeft = bands;
        group->bandFailures.resize(bands);
        for (size_t band = 0; band < bands; ++band) {
            pool.add([&, group, band] {
                try {
                    group->batch->runBand(band);
                } catch (...) {
                    group->bandFailures[band] = std::current_exception();
                }
                if (group->bandsLeft.fetch_sub(1, std::memory_order_acq_rel) != 1)
                    return;
                // Every band has ended, so the batch no longer needs the source.
                group->batch->releaseSource();
                std::exception_ptr failure;
                for (const std::exception_ptr& f : group->bandFailures)
                    failure = failure ? failure : f;
                std::vector<size_t> order(group->targets.size());
                for (size_t t = 0; t < order.size(); ++t)
                    order[t] = t;
                // Widest targets are handed out first, so the largest encodings start earliest.
                std::stable_sort(order.begin(), order.end(),
                                 [&](size_t a, size_t b) { return group->targets[a].width > group->targets[b].width; });
                for (const size_t t : order) {
                    if (failure) {
                        for (const size_t i : group->jobsOfTarget[t])
                            failures[i] = failure;
                        continue;
                    }
                    try {
                        // One shared Image per target, whatever the number of jobs that want it.
                        auto image = std::make_shared<const Image>(group->batch->take(t));
                        for (const size_t i : group->jobsOfTarget[t])
                            pool.add([&, i, image] { finishAndEncode(i, image); });
                    } catch (...) {
                        for (const size_t i : group->jobsOfTarget[t])
                            failures[i] = std::current_exception();
                    }
                }
            });
        }
    }

    pool.run(threads);

    for (size_t i = 0; i < count; ++i) {
        if (sameAs[i] != i) {
            // Each duplicate takes the first job's file or failure, so the result holds one file
            // per job in `jobs`.
            files[i] = files[sameAs[i]];
            failures[i] = failures[sameAs[i]];
        }
    }
    // Rethrows the failure of the first failing job in job order, and only after every task has
    // ended.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return files;
}

}  // namespace lockstep
