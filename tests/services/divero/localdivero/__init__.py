"""A local implementation of the Divero service wire protocol for tests and the demo."""
