/*
 * zu/memory.h — the memory the library keeps for reuse.
 *
 * Vectors, the rows of matrices and the work buffers of the transforms come
 * from malloc (large ones 2 MiB-aligned through posix_memalign and advised
 * for transparent huge pages), so free() stays valid for every block the
 * library hands out. Touching freshly mapped memory for the first time costs
 * more than most arithmetic on it, and the C allocator gives blocks of a few
 * hundred KiB to a few MiB back to the system when they are released, so a
 * loop that makes and releases same-size results (a one-shot transform per
 * picture of a folder) would pay for fresh pages on every call.
 *
 * So the library keeps the blocks it releases (vec_delete, mat_delete, the
 * object destructors and the transforms' own work buffers), in a cache of
 * each thread and, for the largest, one of the process, and hands them out
 * again to the next request of the same size class (sizes a quarter of a
 * power of two apart up to 2 MiB, multiples of 2 MiB above). Blocks below
 * ZU_CACHED_BLOCK_MIN bytes are left to malloc.
 *
 * Its bound: blocks of ZU_CACHED_BLOCK_MIN to ZU_CACHED_BLOCK_MAX bytes take
 * at most ZU_CACHED_MEMORY_MAX bytes in at most ZU_CACHED_BLOCKS_MAX blocks
 * per thread; when a released block does not fit, the oldest go back to the
 * allocator first. Larger blocks are kept for the whole process, whichever
 * thread releases them, and only while the process asks for the same sizes
 * again, as a loop over same-size pictures does: a request for a larger
 * block of another size (from any thread), or ZU_CACHED_LARGE_QUIET
 * requests of one thread with no larger one in the process among them,
 * send them all back first. So live and kept larger blocks together never
 * take the memory past the earlier peak of live ones, whatever the threads
 * do: a thread that releases what another made keeps nothing for itself,
 * and the maker's next request of that size takes the block back. (They are
 * at most ZU_CACHED_LARGE_BLOCKS blocks. Threads that loop over larger
 * pictures of different sizes at the same time send each other's blocks
 * back, and pay for fresh pages as without the cache.)
 *
 * A block up to ZU_CACHED_BLOCK_MAX bytes may be released by another thread
 * than the one that made it: it then joins the releasing thread's cache. A
 * thread's cache goes back to the allocator when the thread ends, and
 * before a request the allocator refuses is tried again (the process's
 * larger blocks too). Only the requests and releases of larger blocks take
 * a lock, one for the process, and their pages cost milliseconds to touch
 * anyway. zu_release_cached_memory hands the calling thread's cache and
 * the process's larger blocks back at any time.
 */
#ifndef ZU_MEMORY_H
#define ZU_MEMORY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZU_CACHED_MEMORY_MAX ((size_t)64 << 20) /* bytes per thread */
#define ZU_CACHED_BLOCKS_MAX 32                 /* blocks per thread */
#define ZU_CACHED_BLOCK_MIN ((size_t)32 << 10)  /* smallest block kept */
#define ZU_CACHED_BLOCK_MAX ((size_t)32 << 20)  /* largest block kept within the bound */
#define ZU_CACHED_LARGE_BLOCKS 8                /* larger blocks kept for the same sizes, per process */
#define ZU_CACHED_LARGE_QUIET 1024              /* requests after which they go back */

/* Gives every block the calling thread keeps for reuse, and the larger
 * blocks the process keeps, back to the allocator, and asks the allocator to
 * return its free memory to the system (malloc_trim). Other threads' caches
 * are theirs to release. */
void zu_release_cached_memory(void);

/* Bytes kept for reuse that the calling thread can be given: its own cache
 * (at most ZU_CACHED_MEMORY_MAX), plus the larger blocks the process keeps
 * for a same-size loop. */
size_t zu_cached_memory(void);

#ifdef __cplusplus
}
#endif

#endif /* ZU_MEMORY_H */
