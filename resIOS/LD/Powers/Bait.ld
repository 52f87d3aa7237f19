{
    "GD": "Bait"
}
