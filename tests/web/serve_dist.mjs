// A static file server on a free port of 127.0.0.1 for the page tests: it serves the web
// build's folder as any static host would (no special headers), plus
//   /without-data/...  the same folder without its data file (404), and
//   /NAME/...          each extra folder given, such as the golden frames.

import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png", ".data": "application/octet-stream", ".txt": "text/plain; charset=utf-8",
};

// The file a request path names inside root, or null when it would leave root.
function fileInside(root, relative) {
  const file = path.resolve(root, "." + path.posix.normalize("/" + relative));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

export function startServer(dist, extraFolders = {}) {
  const server = createServer(async (request, response) => {
    let address = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    let root = path.resolve(dist);
    let withoutData = false;
    if (address.startsWith("/without-data/")) {
      address = address.slice("/without-data".length);
      withoutData = true;
    }
    for (const [prefix, folder] of Object.entries(extraFolders)) {
      if (address.startsWith(prefix)) {
        address = address.slice(prefix.length - 1);
        root = path.resolve(folder);
      }
    }
    if (address.endsWith("/")) address += "index.html";
    const file = fileInside(root, address);
    if (!file || (withoutData && path.basename(file) === "halvex3.data")) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                                "Content-Length": body.length });
      response.end(body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise(done => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}
