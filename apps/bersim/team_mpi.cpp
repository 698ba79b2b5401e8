// The team over MPI. A process started without a launcher runs alone and
// never initialises MPI, so the same binary works with and without mpirun.
// The C interface only: mpi.h would otherwise pull in the deprecated C++
// bindings, which live in a library of their own.
#define OMPI_SKIP_MPICXX 1
#define MPICH_SKIP_MPICXX 1
#include <mpi.h>

#include <cstdlib>

#include "team.hpp"

namespace bersim {

namespace {

// Set by Open MPI's launcher, and by PMI/PMIx launchers (MPICH, Slurm).
bool launched_by_mpi() {
  for (const char *v : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "PMIX_RANK"})
    if (std::getenv(v)) return true;
  return false;
}

}  // namespace

Team::Team(int *argc, char ***argv) {
  if (!launched_by_mpi()) return;
  MPI_Init(argc, argv);
  mpi_ = true;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
  MPI_Comm local;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &local);
  MPI_Comm_size(local, &local_size_);
  MPI_Comm_free(&local);
}

Team::~Team() {
  if (mpi_) MPI_Finalize();
}

void Team::sum(std::vector<std::uint32_t> &v) const {
  if (mpi_) MPI_Allreduce(MPI_IN_PLACE, v.data(), int(v.size()), MPI_UINT32_T, MPI_SUM, MPI_COMM_WORLD);
}

void Team::wait_all() const {
  if (mpi_) MPI_Barrier(MPI_COMM_WORLD);
}

void Team::share(std::vector<std::uint64_t> &v) const {
  if (mpi_) MPI_Bcast(v.data(), int(v.size()), MPI_UINT64_T, 0, MPI_COMM_WORLD);
}

double Team::max(double x) const {
  if (mpi_) MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return x;
}

bool Team::all(bool ok) const {
  int v = ok;
  if (mpi_) MPI_Allreduce(MPI_IN_PLACE, &v, 1, MPI_INT, MPI_LAND, MPI_COMM_WORLD);
  return v != 0;
}

}  // namespace bersim
