// Keeps the page's files in the browser for use with no network, by a service worker
// (service-worker.js, written by the build with the list of the page's files). Browsers
// run one only on a secure origin (https, or http on localhost); elsewhere, and opened
// from a file, the page works as before, online only, and says nothing of it here.
const worker = navigator.serviceWorker;
if (worker && window.isSecureContext) {
  // A page that a service worker already served is an old version when a new worker
  // takes over: it loads again, so that no old script fetches a new file.
  const updating = Boolean(worker.controller);
  worker.addEventListener('controllerchange', () => {
    if (updating) location.reload();
  });
  worker.register('service-worker.js').catch(() => {});
}
