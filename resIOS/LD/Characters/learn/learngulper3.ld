{
    "GD": "learngulper3"
}
