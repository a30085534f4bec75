// Filled in as this folder grows.
