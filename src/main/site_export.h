// `viewer --export site`: a collection of inputs as a static website, and shards merged into one.
#pragma once

#include <string>
#include <vector>

#include "cli/io.h"
#include "cli/options.h"

namespace viewer_main {

struct SiteOptions {
  std::string out;                  // the site's folder
  std::vector<std::string> inputs;  // files and folders; with `merge`, the shards' site folders
  unsigned jobs = 0;                // threads; 0 for one a core
  bool merge = false;
  bool progress = false;  // a progress line on io.err
};

// Each document of the inputs as its archive page, its interactive page and a PNG of its first
// screen, a record of every input in manifest.json, and index.html over the documents with a
// search of their text. Exit status 0, or 1 when an input failed (each said at the end).
int exportSite(const SiteOptions& options, const cli::Io& io);

// One site from the shards' manifests and pages, as if one run had made it.
int mergeSites(const SiteOptions& options, const cli::Io& io);

// `viewer --export site`'s command line: its options checked, then one of the two above.
int siteCommand(const cli::Arguments& arguments, const cli::Io& io);

}  // namespace viewer_main
