{
    "GD": "teleportertotemground"
}
