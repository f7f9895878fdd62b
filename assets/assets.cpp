// The assets library: its content is the generated pictures and outline, compiled in as Qt resources.
namespace chompo {

// Gives the library a symbol of its own; the resources register themselves when linked.
int AssetsLibraryVersion() { return 1; }

}  // namespace chompo
