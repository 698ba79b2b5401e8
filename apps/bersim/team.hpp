// The processes of one bersim run: one process alone, or the ranks of an
// MPI job. Every rank parses the same arguments and runs the same loop;
// the team only splits the frames of a batch and combines what the ranks
// found, so that every rank holds the same counts after every batch.
#pragma once

#include <cstdint>
#include <vector>

namespace bersim {

class Team {
 public:
  // Joins the MPI job when the program was started by an MPI launcher (and
  // built with MPI); otherwise the team is this process alone.
  Team(int *argc, char ***argv);
  ~Team();
  Team(const Team &) = delete;
  Team &operator=(const Team &) = delete;

  int rank() const { return rank_; }
  int size() const { return size_; }
  // Ranks on this machine (this one included): they share its cores.
  int local_size() const { return local_size_; }
  // Adds the ranks' vectors element by element: each rank fills the frames
  // it computed and leaves zeros elsewhere.
  void sum(std::vector<std::uint32_t> &v) const;
  // The largest of the ranks' values.
  double max(double x) const;
  // Returns when every rank has called it.
  void wait_all() const;
  // Rank 0's vector on every rank (the same size everywhere).
  void share(std::vector<std::uint64_t> &v) const;
  // True when every rank says true.
  bool all(bool ok) const;

 private:
  int rank_ = 0, size_ = 1, local_size_ = 1;
  bool mpi_ = false;
};

}  // namespace bersim
