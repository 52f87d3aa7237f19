{
    "GD": "teleporterjellyground"
}
