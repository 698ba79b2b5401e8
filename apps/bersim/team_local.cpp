// The team of a build without MPI: this process alone.
#include "team.hpp"

namespace bersim {

Team::Team(int *, char ***) {}
Team::~Team() {}
void Team::sum(std::vector<std::uint32_t> &) const {}
void Team::wait_all() const {}
void Team::share(std::vector<std::uint64_t> &) const {}
double Team::max(double x) const { return x; }
bool Team::all(bool ok) const { return ok; }

}  // namespace bersim
