/*
 * Runs server-wide reports on worker threads and joins their XML output. DoServerReport maps a
 * report kind to the root organization's matching report call for the single whole-server node.
 * RunReportJobs runs each job on a thread of its own, one at a time through a mutex, and blocks
 * until all have ended. JoinReportFiles then appends the successful results to the first such file
 * and deletes the others.
 */
#include "plugin/server/report_jobs.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>

#include "peers/console/objectmodel/sfc_server.h"
#include "platform/paths.h"

const char kWholeServerNode[] = "__$&$§!__";

int DoServerReport(SFCOrganization& root, ReportKind kind, const SFCReportOptions& options) {
  // Every report asks for this one whole-server node, never for a subset.
  const std::vector<std::string> nodes = {kWholeServerNode};
  switch (kind) {
    case ReportKind::kOrganization: return root.DoOrganizationReport(nodes, options);
    case ReportKind::kConfiguration: return root.DoConfigurationReport(nodes, options);
    case ReportKind::kChangedFiles: return root.DoChangedFilesReport(nodes, options);
    case ReportKind::kActivity: return root.DoActivityReport(nodes, options);
    case ReportKind::kApplications: return root.DoApplicationsReport(nodes, options);
    case ReportKind::kHardware: return root.DoHardwareReport(nodes, options);
    case ReportKind::kServerStorage: return root.DoServerStorageReport(nodes, options);
    case ReportKind::kMigratedFiles: return root.DoMigratedFilesReport(nodes, options);
    case ReportKind::kDataGrowthJobs: return root.DoDataGrowthJobsReport(nodes, options);
    case ReportKind::kAnalyzer: return root.DoAnalyzerReport(nodes, options);
  }
  // A kind outside the switch sets the process-wide error text, so a failing job's error field
  // still has a text.
  SFCObject::SetLastError("Unknown report kind " + std::to_string(static_cast<int>(kind)));
  return 0;
}

void RunReportJobs(SFCOrganization& root, std::vector<ServerReportJob>& jobs) {
  // The root keeps only its last report's file, and the error text is process-wide:
  // each worker takes its own right after its call, before another call replaces
  // them. The object model runs one stub call at a time anyway, so this costs no
  // parallelism.
  std::mutex oneReportAtATime;
  std::vector<std::future<void>> workers;
  workers.reserve(jobs.size());
  for (ServerReportJob& job : jobs) {
    workers.push_back(std::async(std::launch::async, [&root, &job, &oneReportAtATime] {
      std::lock_guard guard(oneReportAtATime);
      job.ok = DoServerReport(root, job.kind, job.options) != 0;
      if (job.ok) {
        job.xmlFile = root.GetLastReportXMLFile();
      } else {
        job.error = SFCObject::GetLastError();
      }
    }));
  }
  // The workers refer to the local mutex, to root and to the jobs, so the function must not return
  // before each has ended: every round waits up to 3000 ms on each worker in turn, and a new round
  // follows while any wait timed out.
  bool timedOut = true;
  while (timedOut) {
    timedOut = false;
    for (auto& worker : workers) {
      if (worker.wait_for(std::chrono::milliseconds(3000)) == std::future_status::timeout) {
        timedOut = true;
      }
    }
  }
}

std::string JoinReportFiles(const std::vector<ServerReportJob>& jobs, std::string& error) {
  std::string target;
  for (const ServerReportJob& job : jobs) {
    if (!job.ok) continue;
    // The first successful file becomes the target; failed jobs are skipped and leave `error`
    // untouched.
    if (target.empty()) {
      target = job.xmlFile;
      continue;
    }
    if (!SFCServer::sfcxmlcat(target, job.xmlFile)) {
      error = SFCObject::GetLastError();
      // A failed join ends the loop at once with "" and `error` set.
      return "";
    }
    // An appended file is deleted, through its local path, once its contents are in the target;
    // the target itself stays.
    std::remove(platform::LocalPath(job.xmlFile).c_str());
  }
  return target;
}
