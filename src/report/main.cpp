// The process entry of qmr: processor features, the run time, the report,
// and the run time's finish, whose status is the exit status.
#include "channels/run_time.h"
#include "numeric/processor_features.h"
#include "report/run_report.h"

int main(int argc, char** argv) {
  qmr::InitProcessorFeatures(0);
  qmr::RunTimeInit(argc, argv);
  // Every floating-point exception is masked, so the report cannot trap; a
  // run that ends early does so through the run time's own failure path.
  (void)qmr::RunReport();
  return qmr::RunTimeFinish();
}
